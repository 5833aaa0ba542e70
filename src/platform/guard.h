#pragma once

// The standard exception display, and the guard every event handler of a
// window runs inside, so an exception never unwinds through Qt's own frames.

#include <exception>
#include <functional>
#include <string>

// Runs an event handler; whatever it throws is shown and the program goes on.
void Guard(const std::function<void()>& handler);

// Modal error box captioned with the application's title; "." is added to a
// message whose last character sorts after ".".
void ShowException(const std::exception& e);
std::string ExceptionText(const std::string& message);

// Inside a catch block: shows the exception being handled. One not derived
// from std::exception carries no message; a generic one is shown.
void ShowCurrentException();
