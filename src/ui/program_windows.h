#pragma once

// The five windows of the program.

// Creates the windows hidden, owned by Application, in the order the program
// relies on: the input panel first (so it becomes the main window), then the
// two warnings and the file-error notice. The report window is made at the
// first read of its reference, on the first "Go!": its text view costs
// start-up a good part of its time, for a window not shown until then.
void CreateWindows();
