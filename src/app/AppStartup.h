#pragma once
#include <functional>

class App;

// The start of the program: the framework, the file types, the application object,
// then the event loop. The first events are the application's Open and then
// NewDocument (plain launch) or OpenDocument for each file named on the command
// line (a document opened from the desktop). Returns the exit code.
// beforeLoop runs once the application object exists, before the loop starts.
int RunHarnveld(int& argc, char** argv, const std::function<void(App&)>& beforeLoop = {});
