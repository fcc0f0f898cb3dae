#pragma once

#include "support/MessageLoop.h"
#include "ui/DesktopFileChooser.h"
#include "ui/JuceDialogs.h"
#include "ui/PreviewEngine.h"
#include "ui/StandInChooser.h"

#include <memory>

namespace korvid::ui::pagetest
{
    /** A page fixture over the application's own dialogs instead of scripted ones, with a
        stand-in for the desktop's chooser, so a test presses buttons whose choosers are real
        programs that wait for it. Every chooser still open is ended before the page goes. */
    template <typename PageFixture>
    class ChoosersOnTheDesktop : public PageFixture
    {
    protected:
        void SetUp() override
        {
            PageFixture::SetUp();
            this->build (PreviewEngine::OutputMode::drivenByCaller, std::make_unique<JuceDialogs>());
        }

        void TearDown() override
        {
            cancelOpenDesktopChoosers();
            PageFixture::TearDown();
        }

        bool chooserStarted()
        {
            return this->pumpUntil ([this] { return standIn.pid() > 0; }, 10000 * test::sanitizerSlowdown);
        }

        testsupport::StandInChooser standIn;
    };
}
