#include "app/AccountPicker.h"

void FillAccountPicker() {}
void ShowAccountDetails() {}
