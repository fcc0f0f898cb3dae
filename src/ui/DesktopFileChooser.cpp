#include "ui/DesktopFileChooser.h"

#include "core/platform/ChildProgram.h"
#include "core/platform/ProgramSpawn.h"
#include "ui/ChooserWindows.h"
#include "ui/JuceDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

namespace korvid::ui
{
    namespace
    {
        bool isOnPath (const std::string& program)
        {
           #if JUCE_LINUX || JUCE_BSD
            return ! findProgramOnPath (program).empty();
           #else
            juce::ignoreUnused (program);
            return false;
           #endif
        }

        bool isKdeSession()
        {
            const char* value = std::getenv ("KDE_FULL_SESSION");
            std::string text (value != nullptr ? value : "");

            for (auto& c : text)
                c = (char) std::tolower ((unsigned char) c);

            return text == "true";
        }

        juce::StringArray patternsOf (const FileRequest& request)
        {
            juce::StringArray patterns;
            patterns.addTokens (request.pattern, ";,| ", {});
            patterns.removeEmptyStrings();

            if (patterns.contains ("*") || patterns.contains ("*.*"))
                patterns.clear();

            return patterns;
        }

        // The desktop's choosers match letter case as given; ours never does, so "TAKE.WAV"
        // is offered beside "take.wav".
        juce::String caselessPattern (const juce::String& pattern)
        {
            juce::String caseless;

            for (auto c : pattern)
            {
                if (c < 128 && juce::CharacterFunctions::isLetter (c))
                    caseless << "[" << juce::String::charToString (juce::CharacterFunctions::toLowerCase (c))
                             << juce::String::charToString (juce::CharacterFunctions::toUpperCase (c)) << "]";
                else
                    caseless << juce::String::charToString (c);
            }

            return caseless;
        }

        // A folder to open is given with a trailing separator, so the chooser opens inside it.
        std::string startArgument (const juce::File& start)
        {
            const auto folder = start == juce::File() ? juce::File::getSpecialLocation (juce::File::userHomeDirectory) : start;
            const auto path = folder.isDirectory() ? juce::File::addTrailingSeparator (folder.getFullPathName())
                                                   : folder.getFullPathName();
            return path.toStdString();
        }

        juce::Component* topLevelWindowOf (juce::Component* owner)
        {
            juce::Component* top = owner != nullptr ? owner->getTopLevelComponent()
                                                    : juce::TopLevelWindow::getActiveTopLevelWindow();

            return top != nullptr && top->isOnDesktop() ? top : nullptr;
        }

        /** One open chooser: its program, polled on the message thread until it ends, and
            held in front of the window that asked once its window shows. */
        class OpenChooser final : private juce::Timer
        {
        public:
            OpenChooser (const FileRequest& request, juce::Component* askedBy, juce::Component* askingWindow,
                         ChooserFraming answerFraming, std::function<void (ChooserAnswer)> answer)
                : title (request.title), subject (request.subject), asker (askedBy), window (askingWindow),
                  framing (answerFraming), onAnswer (std::move (answer))
            {
            }

            /** Whether it was opened by that button: the same question from the same component. */
            bool answers (const juce::String& question, juce::Component* askedBy) const
            {
                return question == title && asker.getComponent() == askedBy;
            }

            /** Whether it still asks about what the page shows now. */
            bool asksAbout (const juce::String& shownNow) const   { return shownNow == subject; }

            ~OpenChooser() override   { stopTimer(); }

            bool start (const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
            {
                if (! program.start (arguments, environment))
                    return false;

                startTimer (50);
                return true;
            }

            /** Ends the program; the answer is left for the caller to give. */
            std::function<void (ChooserAnswer)> end()
            {
                stopTimer();
                program.end();
                return std::exchange (onAnswer, {});
            }

            /** A second press of the button that opened it: its window comes to the front. */
            void bringToFront()
            {
                if (auto* asking = window.getComponent())
                    holdProgramWindowsInFront (program.processId(), *asking);

                bringProgramWindowsToFront (program.processId());
            }

        private:
            void timerCallback() override;

            const juce::String title, subject;
            const juce::Component::SafePointer<juce::Component> asker, window;
            const ChooserFraming framing;
            ChildProgram program;
            std::function<void (ChooserAnswer)> onAnswer;
            bool heldInFront = false;
        };

        // Never destroyed: a chooser still open when the process ends stays with it, rather
        // than stopping a timer after the framework has gone.
        std::vector<std::unique_ptr<OpenChooser>>& openChoosers()
        {
            static auto* open = new std::vector<std::unique_ptr<OpenChooser>>();
            return *open;
        }

        std::unique_ptr<OpenChooser> takeOpenChooser (OpenChooser* chooser)
        {
            auto& open = openChoosers();

            for (auto it = open.begin(); it != open.end(); ++it)
            {
                if (it->get() == chooser)
                {
                    auto taken = std::move (*it);
                    open.erase (it);
                    return taken;
                }
            }

            return {};
        }

        void OpenChooser::timerCallback()
        {
            if (! program.poll())
            {
                // Looked for until its window shows; the window that asked may have gone.
                if (! heldInFront)
                    if (auto* asking = window.getComponent())
                        heldInFront = holdProgramWindowsInFront (program.processId(), *asking);

                return;
            }

            stopTimer();

            // Deleted once the answer has run: the framework lets a timer go in its own callback.
            const auto self = takeOpenChooser (this);
            ChooserAnswer answer;

            // Any other status is a cancel, or a chooser that could not open.
            if (program.exitStatus() == 0)
                answer = readChooserAnswer (program.output(), framing);

            if (auto answerNow = std::exchange (onAnswer, {}))
                answerNow (std::move (answer));
        }

        OpenChooser* findOpenChooser (const juce::String& title, juce::Component* askedBy)
        {
            for (auto& open : openChoosers())
                if (open->answers (title, askedBy))
                    return open.get();

            return nullptr;
        }
    }

    DesktopChooser findDesktopChooser()
    {
        const bool hasKdialog = isOnPath ("kdialog");
        const bool hasZenity = isOnPath ("zenity");

        if (hasKdialog && (isKdeSession() || ! hasZenity))
            return DesktopChooser::kdialog;

        return hasZenity ? DesktopChooser::zenity : DesktopChooser::none;
    }

    std::vector<std::string> desktopChooserArguments (DesktopChooser chooser, const FileRequest& request,
                                                      const juce::File& start, bool several)
    {
        const auto patterns = request.chooseFolder ? juce::StringArray() : patternsOf (request);
        std::vector<std::string> arguments;

        if (chooser == DesktopChooser::zenity)
        {
            arguments = { "zenity", "--file-selection" };

            if (request.title.isNotEmpty())
                arguments.push_back (("--title=" + request.title).toStdString());

            // A name may hold any byte but "/" (a line break, a bar, a colon), and every path
            // begins with one: "//" can part the chosen paths and nothing else.
            if (several)
                arguments.insert (arguments.end(), { "--multiple", std::string ("--separator=") + chosenPathSeparator });

            if (request.saving)
                arguments.insert (arguments.end(), { "--save", "--confirm-overwrite" });

            if (request.chooseFolder)
                arguments.push_back ("--directory");

            if (! patterns.isEmpty())
            {
                // "*.json;*.JSON" is one pattern here, named once.
                juce::StringArray names, caseless;

                for (const auto& pattern : patterns)
                    if (caseless.addIfNotAlreadyThere (caselessPattern (pattern)))
                        names.add (pattern);

                arguments.push_back (("--file-filter=" + names.joinIntoString (" ") + " | "
                                      + caseless.joinIntoString (" ")).toStdString());
            }

            arguments.push_back ("--filename=" + startArgument (start));
        }
        else if (chooser == DesktopChooser::kdialog)
        {
            arguments = { "kdialog" };

            if (request.title.isNotEmpty())
                arguments.push_back (("--title=" + request.title).toStdString());

            if (several)
                arguments.insert (arguments.end(), { "--multiple", "--separate-output", "--getopenfilename" });
            else if (request.chooseFolder)
                arguments.push_back ("--getexistingdirectory");
            else
                arguments.push_back (request.saving ? "--getsavefilename" : "--getopenfilename");

            arguments.push_back (startArgument (start));

            if (! patterns.isEmpty())
                arguments.push_back ((patterns.joinIntoString (" ") + "|" + patterns.joinIntoString (" ")).toStdString());
        }

        return arguments;
    }

    ChooserFraming desktopChooserFraming (DesktopChooser chooser, bool several)
    {
        if (! several)
            return ChooserFraming::onePath;

        return chooser == DesktopChooser::kdialog ? ChooserFraming::onePathALine : ChooserFraming::joinedPaths;
    }

    namespace
    {
        /** Starts a chooser for the request and keeps it in the list of open ones. */
        bool startDesktopChooser (DesktopChooser chooser, const FileRequest& request, bool several,
                                  juce::Component* owner, std::function<void (ChooserAnswer)> onAnswer)
        {
            auto arguments = desktopChooserArguments (chooser, request, chooserStartFolder (request), several);

            if (arguments.empty())
                return false;

            auto* window = topLevelWindowOf (owner);
            std::vector<std::string> environment;

            if (chooser == DesktopChooser::zenity)
            {
                // On the display the window is on, where the window manager can keep it in front of it.
                environment.push_back ("GDK_BACKEND=x11");
            }
            else if (window != nullptr)
            {
                arguments.insert (arguments.begin() + 1,
                                  "--attach=" + std::to_string ((juce::pointer_sized_uint) window->getWindowHandle()));
            }

            auto open = std::make_unique<OpenChooser> (request, owner, window, desktopChooserFraming (chooser, several),
                                                       std::move (onAnswer));

            if (! open->start (arguments, environment))
                return false;

            openChoosers().push_back (std::move (open));
            return true;
        }
    }

    bool openDesktopChooser (DesktopChooser chooser, const FileRequest& request, bool several,
                             juce::Component* owner, std::function<void (ChooserAnswer)> onAnswer)
    {
        std::function<void (ChooserAnswer)> endedAnswer;

        if (auto* open = findOpenChooser (request.title, owner))
        {
            // A second press of the button whose chooser is still open, perhaps out of sight:
            // that chooser answers, and it is brought to the front.
            if (open->asksAbout (request.subject))
            {
                open->bringToFront();
                return true;
            }

            // It asks about what the page showed before: its answer would act on that, so it
            // goes as if cancelled, and the press asks about what the page shows now.
            endedAnswer = takeOpenChooser (open)->end();
        }

        const bool started = startDesktopChooser (chooser, request, several, owner, std::move (onAnswer));

        // Once the new one is in the list: an answer may ask again.
        if (endedAnswer)
            endedAnswer ({});

        return started;
    }

    bool cancelOpenDesktopChoosers()
    {
        auto open = std::move (openChoosers());
        openChoosers().clear();

        std::vector<std::function<void (ChooserAnswer)>> answers;

        for (auto& chooser : open)
            answers.push_back (chooser->end());

        // Every program has gone before any answer runs: an answer may open another chooser.
        for (auto& answer : answers)
            if (answer)
                answer ({});

        return ! open.empty();
    }
}
