#pragma once

// The five windows of the program.

// Creates the input panel hidden, owned by Application, first of all, so it
// becomes the main window. The report window and the three notices are made
// on their first use, through their references: most runs never show a
// notice, and the report window waits for the first "Go!".
void CreateWindows();
