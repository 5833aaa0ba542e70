#pragma once

// The five windows of the program, created once at start-up.

// Creates the windows hidden, owned by Application, in the order the program
// relies on: the input panel first (so it becomes the main window), then the
// report window, the two warnings and the file-error notice.
void CreateWindows();
