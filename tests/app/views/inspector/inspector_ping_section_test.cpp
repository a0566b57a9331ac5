// The live-ping section fed by a real monitor whose pings the test answers.
#include "app/views/inspector/inspector_ping_section.h"

#include "app/model/device/ping_monitor.h"
#include "app/model/window/theme.h"
#include "app/views/controls/sparkline.h"
#include "app/views/theme_color.h"
#include "support/language_guard.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <deque>

namespace quarry {
namespace {

// A monitor without pauses whose pings take their answers from a script, in order; a ping
// beyond the script waits for ever.
class ScriptedPings {
public:
    PingMonitor::Ping ping() {
        return [this](const std::string&, std::function<void(std::optional<double>)> done) {
            if (m_answers.empty()) {
                m_waiting = std::move(done);
                return;
            }
            const auto answer = m_answers.front();
            m_answers.pop_front();
            done(answer);
        };
    }
    // Queues the answers and delivers them.
    void answer(std::vector<std::optional<double>> answers) {
        m_answers.insert(m_answers.end(), answers.begin(), answers.end());
        if (m_waiting && !m_answers.empty()) {
            auto done = std::move(m_waiting);
            m_waiting = nullptr;
            const auto next = m_answers.front();
            m_answers.pop_front();
            done(next);
        }
        for (int i = 0; i < 400 && (!m_answers.empty() || m_waiting == nullptr); ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents();
    }

private:
    std::deque<std::optional<double>> m_answers;
    std::function<void(std::optional<double>)> m_waiting;
};

class PingSection : public testing::Test {
protected:
    QString value(int index) { return section.statValue(index)->text(); }
    std::vector<QString> values() { return {value(0), value(1), value(2), value(3)}; }
    QString newest() { return section.newestLabel()->text(); }
    QColor newestColour() { return section.newestLabel()->palette().color(QPalette::WindowText); }

    LanguageGuard english{AppLanguage::en};
    ScriptedPings pings;
    PingMonitor monitor{pings.ping(), std::chrono::milliseconds(0)};
    InspectorPingSection section{monitor};
    const QString dash = QStringLiteral("—");
    const std::optional<double> lost;
};

TEST_F(PingSection, StartsEmptyWithFourDashes) {
    monitor.start("127.0.0.1");
    EXPECT_EQ(newest(), "");
    EXPECT_TRUE(section.chart()->samples().empty());
    EXPECT_EQ(values(), (std::vector<QString>{dash, dash, dash, dash}));
}

TEST_F(PingSection, AFirstAnswerShowsEverywhereInTheLanguage) {
    monitor.start("127.0.0.1");
    pings.answer({0.42});
    EXPECT_EQ(newest(), "0.4 ms");
    EXPECT_EQ(newestColour(), toQColor(Theme::alive));
    EXPECT_EQ(values(), (std::vector<QString>{"0.4 ms", "0.4 ms", "0.4 ms", "0 %"}));
    LanguageGuard french(AppLanguage::fr);
    section.retranslate();
    EXPECT_EQ(newest(), "0,4 ms");
    EXPECT_EQ(value(0), "0,4 ms");
}

TEST_F(PingSection, ALostPingShowsInTheHeaderWhileTheStatisticsKeepTheAnswers) {
    monitor.start("127.0.0.1");
    pings.answer({lost, 2.0});
    EXPECT_EQ(newest(), "2.0 ms");
    EXPECT_EQ(value(3), "50 %");
    pings.answer({4.0, lost});
    EXPECT_EQ(newest(), "lost");
    EXPECT_EQ(newestColour(), toQColor(Theme::danger));
    EXPECT_EQ(values(), (std::vector<QString>{"3.0 ms", "2.0 ms", "4.0 ms", "50 %"}));
}

TEST_F(PingSection, EveryPingLostLeavesOnlyTheLoss) {
    monitor.start("127.0.0.1");
    pings.answer({lost, lost, lost});
    EXPECT_EQ(values(), (std::vector<QString>{dash, dash, dash, "100 %"}));
}

TEST_F(PingSection, TheChartKeepsTheLastSixtyAndAStopEmptiesEverything) {
    monitor.start("127.0.0.1");
    std::vector<std::optional<double>> answers(59, 1.0);
    answers.insert(answers.begin(), lost);
    answers.push_back(9.0);
    pings.answer(answers);
    ASSERT_EQ(section.chart()->samples().size(), 60u);
    EXPECT_EQ(section.chart()->samples().back(), 9.0);
    EXPECT_EQ(value(3), "0 %"); // the lost first ping has left the window
    EXPECT_EQ(section.chart()->capacity(), 60);

    monitor.stop();
    EXPECT_EQ(newest(), "");
    EXPECT_TRUE(section.chart()->samples().empty());
    EXPECT_EQ(values(), (std::vector<QString>{dash, dash, dash, dash}));
}

} // namespace
} // namespace quarry
