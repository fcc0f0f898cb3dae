#pragma once

#include "support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace korvid::ui::testsupport
{
    /** A stand-in for the desktop's file chooser, first on PATH for its life (and no KDE
        session), so the program's own chooser code starts it as it would start the real one.
        It writes down how it was started (its arguments, its working directory, its process
        id) and answers as the test set: it browses the folder it was opened in and prints the
        full paths of the entries picked, as their bytes, joined by the separator it was given
        ("|" when none was, a line break for kdialog's --separate-output) and ended by one line
        break, as the real ones do; or prints "(null)" as the real zenity
        does for a name that is not text; or the folder itself; or cancels; or waits until it is
        ended or the process that started it has gone. */
    class StandInChooser
    {
    public:
        enum class Answer : int { pick, null, openedFolder, cancel, wait };

        explicit StandInChooser (const char* program = "zenity")
        {
            folder.createDirectory();
            const auto script = folder.getChildFile (program);
            const auto here = folder.getFullPathName();

            // It waits only while the process that started it is its parent: one that stayed
            // would hold open whatever it inherited, a death test's pipe among them.
            script.replaceWithText ("#!/bin/sh\n"
                                    "here='" + here + "'\n"
                                    "echo $$ > \"$here/pid.part\"; mv \"$here/pid.part\" \"$here/pid\"\n"
                                    "pwd > \"$here/directory\"\n"
                                    "printf '%s\\0' \"$@\" > \"$here/arguments\"\n"
                                    "start=; separator='|'; next=\n"
                                    "for a in \"$@\"; do\n"
                                    "  if [ \"$next\" = start ]; then start=\"$a\"; next=; continue; fi\n"
                                    "  case \"$a\" in --filename=*) start=\"${a#--filename=}\";;\n"
                                    "  --getopenfilename|--getexistingdirectory|--getsavefilename) next=start;;\n"
                                    "  --separator=*) separator=\"${a#--separator=}\";;\n"
                                    "  --separate-output) separator=$(printf '\\n_'); separator=\"${separator%_}\";; esac; done\n"
                                    "case \"$(cat \"$here/answer\")\" in\n"
                                    "  wait) while [ \"$(cut -d ' ' -f 4 /proc/$$/stat)\" = \"$PPID\" ]; do sleep 0.05; done ;;\n"
                                    "  cancel) exit 1 ;;\n"
                                    "  null) printf '(null)\\n' ;;\n"
                                    "  folder) printf '%s\\n' \"${start%/}\" ;;\n"
                                    "  pick) first=yes\n"
                                    "        for entry in \"$start\"*; do\n"
                                    "          if [ -e \"$here/picked/${entry##*/}\" ]; then\n"
                                    "            [ $first = yes ] || printf '%s' \"$separator\"; printf '%s' \"$entry\"; first=no\n"
                                    "          fi\n"
                                    "        done\n"
                                    "        printf '\\n' ;;\n"
                                    "esac\n"
                                    "exit 0\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
            answerWith (Answer::cancel);

            path.emplace ("PATH", here + ":/usr/bin:/bin");
            kde.emplace ("KDE_FULL_SESSION", "");
        }

        ~StandInChooser()
        {
            kde.reset();
            path.reset();

            if (const auto started = pid(); started > 0)
                ::kill (started, SIGKILL);

            folder.deleteRecursively();
        }

        /** How the next start answers; `picked` are entry names as their bytes. */
        void answerWith (Answer answer, const std::vector<std::string>& picked = {})
        {
            static const char* const words[] = { "pick", "null", "folder", "cancel", "wait" };
            folder.getChildFile ("answer").replaceWithText (words[(int) answer]);
            folder.getChildFile ("pid").deleteFile();

            // A pick is an empty file named as the entry, so the script finds it with a test of
            // its own shell: a program started for each entry and pick would make every answer
            // take seconds on a loaded machine.
            const auto pickedFolder = std::filesystem::path (folder.getFullPathName().toStdString()) / "picked";
            std::error_code ignored;
            std::filesystem::remove_all (pickedFolder, ignored);
            std::filesystem::create_directory (pickedFolder, ignored);

            for (const auto& name : picked)
                std::ofstream made (pickedFolder / std::filesystem::path (name), std::ios::binary);
        }

        /** The arguments of the last start, as their bytes. */
        std::vector<std::string> arguments() const
        {
            std::ifstream in (folder.getChildFile ("arguments").getFullPathName().toStdString(), std::ios::binary);
            std::vector<std::string> list;
            std::string argument;

            while (std::getline (in, argument, '\0'))
                list.push_back (argument);

            return list;
        }

        juce::String workingDirectory() const   { return folder.getChildFile ("directory").loadFileAsString().trim(); }

        /** The process id of the last start, 0 before it has started. */
        pid_t pid() const   { return (pid_t) folder.getChildFile ("pid").loadFileAsString().trim().getIntValue(); }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("velvane-stand-in-chooser-" + juce::Uuid().toString());

    private:
        std::optional<test::ScopedEnvironmentVariable> path, kde;
    };

    /** PATH holds no desktop chooser for its life (nor anything else): a chooser is then the
        prompt that takes a typed path. */
    class NoDesktopChooser
    {
    public:
        NoDesktopChooser()   { folder.createDirectory(); }
        ~NoDesktopChooser()  { path.reset(); folder.deleteRecursively(); }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("velvane-no-chooser-" + juce::Uuid().toString());

    private:
        std::optional<test::ScopedEnvironmentVariable> path { std::in_place, "PATH", folder.getFullPathName() };
    };

    /** The process ids of this process's children of that name: running, or ended and not
        yet reaped. */
    inline std::vector<pid_t> childProcessesNamed (const std::string& name)
    {
        const auto self = std::to_string (::getpid());
        std::vector<pid_t> children;
        DIR* processes = ::opendir ("/proc");

        if (processes == nullptr)
            return children;

        while (auto* entry = ::readdir (processes))
        {
            std::ifstream stat (std::string ("/proc/") + entry->d_name + "/stat");
            std::string line;

            if (! std::getline (stat, line))
                continue;

            // "pid (comm) state ppid ...": the command's name may hold blanks, the last ")" ends it.
            const auto open = line.find ('(');
            const auto close = line.rfind (')');

            if (open == std::string::npos || close == std::string::npos)
                continue;

            std::istringstream rest (line.substr (close + 2));
            std::string state, parent;
            rest >> state >> parent;

            if (line.substr (open + 1, close - open - 1) == name && parent == self)
                children.push_back ((pid_t) std::atoi (entry->d_name));
        }

        ::closedir (processes);
        return children;
    }

    inline bool hasChildProcessNamed (const std::string& name)
    {
        return ! childProcessesNamed (name).empty();
    }
}
