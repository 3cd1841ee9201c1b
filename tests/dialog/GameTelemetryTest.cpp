// The real main dialog with a game's telemetry in place of the pointer: packets sent over the
// loopback address, the engine ticking on the headless clock.

#include "app/CEngineApp.h"
#include "dialog/CEngineDlg.h"
#include "gdi/Font.h"
#include "support/LibraryFixture.h"
#include "telemetry/TelemetryListener.h"

#include "PacketBytes.h"
#include "UdpSender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// A Codemasters packet (extradata=3), whose revs and redline are in tens of rpm.
std::vector<std::uint8_t> CodemastersPacket(float rpm, float redline)
{
    return telemetry_test::Codemasters(rpm / 10, redline / 10);
}

class GameTelemetryTest : public LibraryFixture {
protected:
    GameTelemetryTest()
    {
        std::string error;
        m_listener = telemetry::Listener::Open({telemetry::Format::Codemasters, "127.0.0.1", 0}, std::nullopt, error);
        EXPECT_NE(m_listener, nullptr) << error;
        theApp.m_dialogParts.telemetry = m_listener.get();
    }
    ~GameTelemetryTest() override { theApp.m_dialogParts = {}; }

    void Send(const std::vector<std::uint8_t>& packet)
    {
        ASSERT_TRUE(telemetry_test::SendDatagram("127.0.0.1", m_listener->LocalPort(), packet));
    }

    // Runs the application; each step runs when the program waits, with the main dialog at hand.
    void Run(std::deque<std::function<void(CEngineDlg&)>> steps)
    {
        m_host.SetFeeder([&] {
            if (steps.empty())
                return false;
            auto step = steps.front();
            steps.pop_front();
            step(*dynamic_cast<CEngineDlg*>(AfxGetApp()->m_pMainWnd));
            return true;
        });
        EXPECT_EQ(AfxWinMain(), 0);
        m_host.SetFeeder(nullptr);
    }

    static std::string Status(CEngineDlg& d) { return d.GetDlgItem(IDC_STATUS)->GetWindowText(); }

    std::unique_ptr<telemetry::Listener> m_listener;
};

TEST_F(GameTelemetryTest, TheEngineFollowsTheGamesRevsAndIdlesWhenTheGameFallsSilent)
{
    const std::string waiting = "Waiting for Codemasters on " + std::to_string(m_listener->LocalPort());
    Run({[this](CEngineDlg& d) {
             d.OnIgnition();
             m_host.WaitFor(55);
         },
         [&](CEngineDlg& d) {
             EXPECT_EQ(d.Throttle(), 0);
             EXPECT_EQ(Status(d), waiting);
             Send(CodemastersPacket(7500, 7500));  // at the redline
         },
         [this](CEngineDlg&) { m_host.WaitFor(110 * 7); },
         [this](CEngineDlg& d) {
             // Seven rev steps take the level from 0 to 100, as a stick pushed fully forward would.
             EXPECT_EQ(d.EngineLevel(), 100);
             EXPECT_EQ(d.Period(), 3000u);  // the mouse's curve
             EXPECT_GT(d.GaugeAngle(), 100);
             EXPECT_EQ(Status(d), "RPM = 7500, Codemasters");
             Send(CodemastersPacket(3750, 7500));  // half way
             m_host.WaitFor(110);
         },
         [this](CEngineDlg& d) {
             EXPECT_EQ(d.EngineLevel(), 95);  // falling at most 5 a step toward 50
             EXPECT_EQ(Status(d), "RPM = 3750, Codemasters");
             // Nothing more from the game: two seconds after the last packet it is waited for,
             // and the engine falls back to idle.
             m_host.WaitFor(telemetry::kSilenceMs - 110 - 55);
         },
         [](CEngineDlg& d) { EXPECT_EQ(Status(d), "RPM = 3750, Codemasters"); },  // 1.9 s after it
         [this](CEngineDlg&) { m_host.WaitFor(220); },
         [&](CEngineDlg& d) {
             EXPECT_EQ(Status(d), waiting);
             EXPECT_EQ(d.Throttle(), 0);
             EXPECT_LT(d.EngineLevel(), 50);
             m_host.WaitFor(110 * 20);
         },
         [](CEngineDlg& d) {
             EXPECT_EQ(d.EngineLevel(), 0);
             EXPECT_EQ(d.Period(), 50000u);
             d.OnEngineKill();
         }});
    EXPECT_EQ(m_listener->Dropped().Total(), 0u);
}

TEST_F(GameTelemetryTest, BadPacketsAreCountedAndLeaveTheEngineWhereTheGoodOnesPutIt)
{
    Run({[this](CEngineDlg& d) {
             d.OnIgnition();
             Send(CodemastersPacket(7500, 7500));
             Send(std::vector<std::uint8_t>(92));                        // OutGauge's
             Send(std::vector<std::uint8_t>(10));                        // too short
             Send(CodemastersPacket(std::nanf(""), 7500));               // no RPM
             Send(CodemastersPacket(-100, 7500));                        // backwards
             m_host.WaitFor(110 * 8);
         },
         [](CEngineDlg& d) {
             EXPECT_EQ(d.EngineLevel(), 100);
             EXPECT_EQ(Status(d), "RPM = 7500, Codemasters");
         }});
    EXPECT_EQ(m_listener->Dropped().Total(), 4u);
    EXPECT_EQ(m_listener->DroppedText(), "4 Codemasters packets were dropped: 1 too short, 1 of another game, 2 with an RPM or a redline out of range");
}

TEST_F(GameTelemetryTest, WhileEveryPacketIsDroppedTheStatusLineSaysWhyInFull)
{
    // The game sends only what Zorbo must drop: the status line says why, whole, within its width.
    const auto says = [this](std::vector<std::uint8_t> packet, std::string why) {
        return std::function<void(CEngineDlg&)>([this, packet, why](CEngineDlg& d) {
            EXPECT_EQ(d.Throttle(), 0);
            RECT line{};
            d.GetDlgItem(IDC_STATUS)->GetClientRect(&line);
            EXPECT_EQ(Status(d), why);
            EXPECT_LE(gdi::Font::Dialog().TextWidth(Status(d)), line.right - line.left) << Status(d);
            Send(packet);
            m_host.WaitFor(110);
        });
    };
    Run({[this](CEngineDlg& d) {
             d.OnIgnition();
             Send(std::vector<std::uint8_t>(100));  // extradata below 3
             m_host.WaitFor(110);
         },
         says(std::vector<std::uint8_t>(92), "Dropped: packets too short"),
         says(CodemastersPacket(std::nanf(""), 7500), "Dropped: another game's packets"),
         says(CodemastersPacket(3750, 7500), "Dropped: bad RPM or redline"),
         [](CEngineDlg& d) {
             EXPECT_EQ(Status(d), "RPM = 3750, Codemasters");
             d.OnEngineKill();
         }});
    EXPECT_EQ(m_listener->Dropped().Total(), 3u);
}

}  // namespace
