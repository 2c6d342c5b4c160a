#include "app/MainWindow.h"

#include "app/Globals.h"

void BuildMainWindow() {
    MainWindow = MainPage.CreateTopLevel("Sorvella V1.4", 272, 215);
}

void ShowMainWindow() { MainPage.Show(SW_SHOWNORMAL); }

void OpenAboutPage() {}
