/*
 * JoystickFront keeps the program's effects and plays them one of two ways: as driver effects on
 * the periodic path, or as motor levels sent by SendRumble on the rumble path. m_rumbleSent caches
 * what the motors last took so that sends are skipped or renewed as needed. Lost clears every
 * driver id and the cache. DeviceReturn then calls Find, which re-uploads the effects, or resends
 * the rumble, once Reacquire succeeds.
 */
#include "tvx/joystick/JoystickFront.h"

#include "text/Printable.h"
#include "tvx/Library.h"

#include <algorithm>

namespace tvx {

// m_return is declared last, so the clock it copies is already built.
JoystickFront::JoystickFront(Clock clock, FeedbackPath path, RumbleHold hold)
    : m_clock(std::move(clock)),
      m_path(path),
      m_hold(hold),
      m_return(
          m_clock, [this](std::string& error) { return Find(error); }, [this] { Returned(); })
{
}

void JoystickFront::MotorsStill()
{
    // Known-still motors let Close and SendRumble skip sending an off they would only repeat.
    m_rumbleSent = RumbleLevels{};
}

std::optional<EffectHandle> JoystickFront::CreateEffect(const EffectParams& params, std::string& error)
{
    // A constant force is refused up front on the rumble path, or when the device cannot play it.
    if (std::holds_alternative<ConstantParams>(params) && (m_path == FeedbackPath::Rumble || !PlaysConstant())) {
        error = "this joystick cannot play constant forces";
        return std::nullopt;
    }
    Effect effect;
    effect.params = params;
    if (m_path != FeedbackPath::Rumble && !Upload(effect, error))
        return std::nullopt;
    return m_effects.Add(std::move(effect));
}

bool JoystickFront::StartEffect(EffectHandle handle, std::uint32_t iterations, std::string& error)
{
    Effect& effect = m_effects.At(handle);
    effect.Start(iterations, m_clock());
    if (m_path == FeedbackPath::Rumble) {
        effect.playing = true;
        // The effect is marked playing before the send, so the levels SendRumble takes from the
        // effects can count it; a failed send leaves it not playing.
        effect.playing = SendRumble(error);
        return effect.playing;
    }
    // An effect without an id (its upload failed, or the device came back) is uploaded before it
    // is run.
    if ((!effect.id && !Upload(effect, error)) || !Run(effect, error))
        return false;
    effect.playing = true;
    PlayingChanged(true);
    return true;
}

void JoystickFront::StopEffect(EffectHandle handle)
{
    Effect& effect = m_effects.At(handle);
    effect.playing = false;
    std::string error;
    if (m_path == FeedbackPath::Rumble) {
        if (!SendRumble(error))
            Report("the gamepad did not stop rumbling: " + error);
    } else if (ForceOpen() && effect.id && !HaltEffect(*effect.id, error) && !ForceLost()) {
        Report("the joystick did not stop an effect: " + error);
    }
    PlayingChanged(m_effects.AnyPlaying());
}

bool JoystickFront::ChangeEffect(EffectHandle handle, const EffectParams& params, std::string& error)
{
    Effect& effect = m_effects.At(handle);
    effect.params = params;
    if (m_path == FeedbackPath::Rumble)
        return SendRumble(error);
    if (effect.id) {
        switch (ReshapeEffect(*effect.id, params, error)) {
        case Changed::Done:
            return true;
        case Changed::Failed:
            return false;
        case Changed::Dropped:
            // Dropped falls through to a fresh upload, and a run if the effect still plays.
            effect.id.reset();
            break;
        }
    }
    // Not on the device (since a failed upload, or another kind of effect now): it goes there
    // now, and plays if it should.
    return Upload(effect, error) && (!effect.StillPlaying(m_clock()) || Run(effect, error));
}

void JoystickFront::DestroyEffect(EffectHandle handle)
{
    const Effect& effect = m_effects.At(handle);
    if (ForceOpen() && effect.id)
        EraseEffect(*effect.id);
    m_effects.Remove(handle);
    std::string error;
    if (m_path == FeedbackPath::Rumble && !SendRumble(error))
        Report("the gamepad did not stop rumbling: " + error);
    PlayingChanged(m_effects.AnyPlaying());
}

void JoystickFront::Polled()
{
    // While the force feedback is missing, polling only lets DeviceReturn look again.
    if (!Attached())
        return;
    if (m_return.Missing()) {
        m_return.Polled();
        return;
    }
    // A finite rumble ends here, a lasting one is renewed, and one the pad did not take is tried
    // again now and then.
    const std::uint64_t now = m_clock();
    // When the last send is known, SendRumble decides whether anything goes out; when it is
    // unknown, a try is made at most every retryMs (retryMs 500, last try at 1000: a poll at 1300
    // returns, one at 1500 tries).
    if (m_path != FeedbackPath::Rumble || (!m_rumbleSent && now - m_rumbleTriedMs < m_hold.retryMs))
        return;
    m_rumbleTriedMs = now;
    std::string error;
    if (SendRumble(error)) {
        m_rumbleFailed = false;
    } else if (!m_rumbleFailed) {
        m_rumbleFailed = true;
        Report("the gamepad's rumble could not be renewed: " + error);
    }
}

void JoystickFront::Lost()
{
    m_return.Gone();
    Forget();
    // The driver's effects went with the device, so no id stays valid; Find uploads every effect
    // anew.
    for (auto& [handle, effect] : m_effects)
        effect.id.reset();
    m_rumbleSent.reset();
}

void JoystickFront::Back()
{
    m_return.Back();
}

void JoystickFront::Close()
{
    if (!Attached())
        Report(text::Quoted(Name()) + " is unplugged: its effects ended with it");
    // An unknown rumble (none) differs from still levels, so the stop is sent then as well.
    if (m_path != FeedbackPath::Rumble || m_rumbleSent == RumbleLevels{})
        return;
    std::string error;
    if (SendMotors({}, 0, error) == Sent::Failed)
        Report("the gamepad did not stop rumbling: " + error);
}

bool JoystickFront::Upload(Effect& effect, std::string& error)
{
    if (!ForceOpen()) {
        error = "the joystick is not connected";
        return false;
    }
    effect.id = NewEffect(effect.params, error);
    return effect.id.has_value();
}

bool JoystickFront::Run(Effect& effect, std::string& error)
{
    return RunEffect(*effect.id, effect.iterations, error);
}

bool JoystickFront::SendRumble(std::string& error)
{
    const std::uint64_t now = m_clock();
    const RumbleDue due = m_effects.RumbleAt(now);
    const bool on = due.levels != RumbleLevels{};
    // Nothing is sent when the levels are unchanged and the motors are off, the pad holds its
    // rumble, or renewal is not yet due (renewMs 400, sent at 1000: a call at 1300 skips, one at
    // 1400 resends).
    if (m_rumbleSent == due.levels && (!on || !m_hold.lastsMs || now - m_rumbleSentMs < m_hold.renewMs))
        return true;
    std::uint32_t ms = 0;
    // The duration is capped by what is left of a finite rumble: with lastsMs 1000, endMs 1250 and
    // now 1000, 250 is sent. When the motors are off it stays 0.
    if (on && m_hold.lastsMs)
        ms = static_cast<std::uint32_t>(due.endMs ? std::min<std::uint64_t>(*m_hold.lastsMs, *due.endMs - now)
                                                  : *m_hold.lastsMs);
    switch (SendMotors(due.levels, ms, error)) {
    case Sent::Ok:
        m_rumbleSent = due.levels;
        m_rumbleSentMs = now;
        return true;
    case Sent::NotConnected:
        // Sent again once the pad is back.
        error = "the gamepad is not connected";
        break;
    case Sent::Failed:
        break;
    }
    // After any failure the last send is unknown, so Polled retries on the retryMs schedule.
    m_rumbleSent.reset();
    return false;
}

bool JoystickFront::Find(std::string& error)
{
    if (!Reacquire(error))
        return false;
    if (m_path == FeedbackPath::Rumble) {
        // Forgetting the last send makes SendRumble send what is due even if it matches what was
        // sent before the loss.
        m_rumbleSent.reset();
        return SendRumble(error);
    }
    const std::uint64_t now = m_clock();
    for (auto& [handle, effect] : m_effects) {
        std::string why;
        if (!Upload(effect, why) || (effect.StillPlaying(now) && !Run(effect, why)))
            Report("an effect could not be restored on the joystick: " + why);
    }
    // The device counts as found even when some effects could not be restored; each of those was
    // reported.
    return true;
}

}  // namespace tvx
