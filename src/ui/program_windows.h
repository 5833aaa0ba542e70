#pragma once

// The five windows of the program.

// Creates the input panel, hidden and owned by Application, so it becomes
// the main window. The report window and the three notices are each made at
// the first read of their reference: start-up pays only for the window it
// shows. Once the main window has been painted and the event loop is idle,
// the report window is made and rehearses a report, hidden, so that the
// first "Go!" waits for neither.
void CreateWindows();
