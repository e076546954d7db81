// src/app/WizardPages.h
//
// The main window's page logic. InitMainWindow runs once when the window is created: the
// title with the version, the welcome heading, the progress range, and the first layout
// of the port page, which keeps the template's converter warning as its prompt.
// ShowWizardPage lays the window out for the port page (the free ports, the last port
// preselected), the operator page (the stored operators, the last one preselected) or the
// transfer page (the change list); any other page number does nothing. Everything goes
// through the session's Desktop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velunor {

struct Session;

// The main window's pages, numbered as the wizard states that show them.
enum class WizardPage : int { Port = 0, Operator = 5, Transfer = 10 };

inline constexpr const char* kPortPrompt = "Please select COM port:";
inline constexpr const char* kOperatorPrompt = "Enter or select operator name:";
inline constexpr const char* kPortPageStatus =
    "This wizard will help you to rewrite the firmware from the .cod file";
inline constexpr const char* kNoFreePorts = "No free COM ports!";
inline constexpr const char* kTransferCaption = "&Transfer >";
inline constexpr const char* kFinishCaption = "&Finish";

// "Velunor Downloader. Version: 4.7.0.0"
std::string MainWindowTitle();
// "Welcome to Velunor Downloader!"
std::string WelcomeHeading();

void InitMainWindow(Session& session);
void ShowWizardPage(Session& session, WizardPage page);

// "View report" (1064): opens the last report written with the desktop's viewer.
void ViewReport(Session& session);

}  // namespace velunor
