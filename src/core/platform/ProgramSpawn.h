#pragma once

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <sys/types.h>

 #include <string>

namespace korvid
{
    /** Starts the program found on PATH with an argument list (never a shell) and the given
        environment. Its standard input and error are /dev/null, its standard output
        `outputFd` (/dev/null when -1), and it inherits no other descriptor: a render's open
        files and the application's own sockets would otherwise stay open in the program, and
        in whatever it starts. False when it could not be started. */
    bool spawnProgram (const std::string& program, char* const argv[], char* const envp[], int outputFd, pid_t& pid);

    /** The path of the program as the shell would find it on PATH (a regular file this
        process may run); the name itself when it holds a "/"; empty when there is none. */
    std::string findProgramOnPath (const std::string& program);
}
#endif
