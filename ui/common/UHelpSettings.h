#pragma once
// Addresses and the scheduler program of the main window's Help and Tools
// entries, read from section "App" of "conf.ini" at each use. Empty values
// mean the entry is not set up; the entry then says so.
#include <string>

// The product's web page ("Content", "Homepage", the about box's link).
inline constexpr const char* AppSettingHomePage = "HomePage";
// The help mailbox ("Support Email", the page-creation error text).
inline constexpr const char* AppSettingSupportEmail = "SupportEmail";
// The scheduler program that "Scheduled Tasks" starts (a path or a name
// found on the search path).
inline constexpr const char* AppSettingSchedulerProgram = "SchedulerProgram";

std::string GetHomePageAddress();
std::string GetSupportEmailAddress();
std::string GetSchedulerProgram();

// Opens HomePage + path (a help page) in the browser; without a home page
// a message says that no help address is set.
void OpenHelpPage(const std::string& path);
