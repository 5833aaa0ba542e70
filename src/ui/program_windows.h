#pragma once

// The five windows of the program.

// Creates the input panel, hidden and owned by Application, so it becomes
// the main window. The report window and the three notices are each made at
// the first read of their reference: start-up pays only for the window it
// shows. The report window is read, and its faces loaded, once the main
// window has been painted and the event loop is idle, so that the first
// "Go!" does not wait for them either.
void CreateWindows();
