#pragma once

// The five windows of the program.

// Creates the input panel, hidden and owned by Application, so it becomes
// the main window. The report window and the three notices are each made at
// the first read of their reference (the first "Go!", the first warning):
// start-up pays only for the window it shows.
void CreateWindows();
