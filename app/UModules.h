#pragma once
// Process-wide state of the program's modules, set up by the entry (and the
// test runner) before the application object exists and torn down after it.
void InitProgramModules();
void DoneProgramModules();
