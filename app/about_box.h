// The About box: a window built entirely in code each time it is shown, the way the generated
// procedures build a form, and destroyed again once it is closed.
#pragma once

namespace quarlin::app {

class Dialogs;

// Builds the box, runs it through `dialogs` until the user closes it, and destroys it.
void ShowAbout(Dialogs& dialogs);

}  // namespace quarlin::app
