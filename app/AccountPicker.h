#pragma once
// The account picker and the two labels beneath it.
#include <string>

// Lists the accounts whose credentials Steam keeps and preselects the last one signed in.
void FillAccountPicker();
// Shows the current item's persona name and last sign-in date in the labels.
void ShowAccountDetails();
