#pragma once

namespace korvid::ui
{
    /** Ends every file chooser, prompt, message box and menu still open as if the user had
        cancelled it. A desktop chooser's program is ended and its answer runs before this
        returns; the others answer through the message loop, before anything posted after
        this call. True when something was open. Message thread.

        The application calls it as it quits: a box left open would otherwise be deleted by
        the framework only after everything it belongs to, and a desktop chooser would stay
        on the screen after the program has gone. */
    bool cancelOpenDialogs();
}
