#include "app/pages/report/ReportSharing.h"

#include "app/AppState.h"
#include "app/pages/report/ReportPage.h"
#include "core/platform/PrivateFolders.h"
#include "core/platform/SafeFileWriter.h"
#include "ui/DesktopOpener.h"
#include "ui/Dialogs.h"
#include "ui/ScopedDialogOwner.h"
#include "core/model/PathGuards.h"

// Saving and sharing the last report: text, web page, browser, clipboard, output folder.
namespace korvid::ui
{
    juce::File browserReportFile (const BatchReport& report)
    {
        return privateBaseFolder (AppState::applicationName).getChildFile ("Velvane report").getChildFile (reportFileName (report));
    }

    juce::File reportSaveFolder (const juce::File& outputFolder)
    {
        if (outputFolder != juce::File() && outputFolder.isDirectory())
            return outputFolder;

        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    HtmlReportOptions reportPageOptions()
    {
        HtmlReportOptions options;
        options.includeWaveforms = true;
        options.includePlainTextLog = true;
        options.title = {};
        return options;
    }

    void saveReportDocument (AppState& state, const juce::File& target, const juce::String& text, bool asPage,
                             std::function<void (const juce::String& error)> onFailure)
    {
        DocumentSaves::Document document;
        document.target = target;
        document.text = text;
        document.lineEnds = asPage ? LineEnds::lineFeed : LineEnds::carriageReturnLineFeed;
        document.what = "the report";

        state.documentSaves.save (std::move (document), [target, asPage, onFailure = std::move (onFailure)]
                                                        (bool ok, const juce::String& error)
        {
            if (ok || onFailure == nullptr)
                return;

            // The text report names the file; the page gives the writer's own sentence.
            onFailure (asPage ? error : "Could not write to " + target.getFullPathName());
        });
    }

    //==============================================================================
    namespace
    {
        /** What a save chooser asks about: the report on the page when it was asked. A file of
            it renamed since leaves it the same report. */
        juce::String reportSubject (const AppState& state)
        {
            return "report " + juce::String (state.reportNumber);
        }
    }

    void ReportPage::saveText()
    {
        if (! appState.hasReport)
            return;

        FileRequest request;
        request.saving = true;
        request.title = "Save the render report";
        request.start = reportSaveFolder (appState.outputFolder).getChildFile (juce::String (AppState::applicationName) + " report.txt");
        request.pattern = "*.txt";
        request.subject = reportSubject (appState);

        // The chooser leaves the window free: the file named for this report holds this one,
        // even when another render has ended before it answers.
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->chooseFile (request, [safeThis = juce::Component::SafePointer<ReportPage> (this),
                                                held = appState.holdReport()] (juce::File file)
        {
            if (safeThis == nullptr || file == juce::File())
                return;

            safeThis->saveDocument (file, safeThis->appState.heldReport (*held).toText(), false);
        });
    }

    void ReportPage::saveHtml()
    {
        if (! appState.hasReport)
            return;

        FileRequest request;
        request.saving = true;
        request.title = "Save the report as a web page";
        request.start = fileInFolder (reportSaveFolder (appState.outputFolder), reportFileName (appState.lastReport));
        request.pattern = "*.html";
        request.subject = reportSubject (appState);

        // The chooser leaves the window free: the file named for this report holds this one,
        // even when another render has ended before it answers.
        const ScopedDialogOwner owner (*appState.dialogs, this);
        appState.dialogs->chooseFile (request, [safeThis = juce::Component::SafePointer<ReportPage> (this),
                                                held = appState.holdReport()] (juce::File file)
        {
            if (safeThis == nullptr || file == juce::File())
                return;

            safeThis->saveDocument (file, buildHtmlReport (safeThis->appState.heldReport (*held), reportPageOptions()), true);
        });
    }

    void ReportPage::saveDocument (const juce::File& target, const juce::String& text, bool asPage)
    {
        // Made here, written on a worker: the window answers while the disk takes its time.
        saveReportDocument (appState, target, text, asPage,
                            [safeThis = juce::Component::SafePointer<ReportPage> (this)] (const juce::String& error)
        {
            if (safeThis != nullptr)
                safeThis->showWarning ("The report was not saved", error);
        });
    }

    namespace
    {
        const char* const notOpenedTitle = "The report could not be opened";

        juce::String browserNotLaunchedText (const juce::File& page)
        {
            return "The page was written but the browser could not be launched.\n" + page.getFullPathName();
        }
    }

    void ReportPage::openInBrowser()
    {
        if (! appState.hasReport)
            return;

        if (browserPage.existsAsFile())
            browserPage.deleteFile();

        browserPage = browserReportFile (appState.lastReport);
        juce::String error;

        // Only this user may reach the folder: nobody else can put a page of their own there.
        if (preparePrivateFolder (browserPage.getParentDirectory(), error)
            && writeHtmlReport (appState.lastReport, browserPage, error, reportPageOptions()))
        {
            // An opener that starts can still fail (no browser for web pages): it says so
            // when it ends, and the page tells the user then.
            const auto openerFailed = [safeThis = juce::Component::SafePointer<ReportPage> (this), page = browserPage]
            {
                if (safeThis != nullptr)
                    safeThis->showWarning (notOpenedTitle, browserNotLaunchedText (page));
            };

            // The desktop's opener with the path as one argument: no shell reads the name.
            if (openDocumentOrFolder (browserPage, openerFailed))
                return;

            error = browserNotLaunchedText (browserPage);
        }

        showWarning (notOpenedTitle, error);
    }
}
