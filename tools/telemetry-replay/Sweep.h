#pragma once
// A sweep: a few lines describing how a game's engine revs, made into a recording of the packets
// that game would send. One step a line; '#' starts a comment. TIME is a number with s or ms
// (2s, 1.5s, 250ms), RPM a number from 0 to 100000.
//   rate N                  packets a second, 1 to 1000, for the steps after it (60 until set)
//   redline RPM             the redline the packets carry where the format has a field for it
//                           (Forza's EngineMaxRpm, Codemasters' max rpm); none until set
//   idle RPM for TIME       the engine idling in neutral; RPM becomes the packets' idle rpm
//   hold RPM for TIME       steady revs in gear (first, from neutral)
//   pull FROM TO over TIME  a linear change of the revs from FROM to TO, both sent, in gear
//                           (first, from neutral)
//   shift RPM               up a gear, the revs dropped to RPM at once; sends nothing itself
//   pause TIME              nothing sent: the game paused
//   bad KIND COUNT          COUNT packets a reader must drop, at the rate: short (the packet cut
//                           to half), other (another game's packet: Forza's to OutGauge,
//                           Codemasters' to Forza, Forza Horizon's to Codemasters), nan, negative
//                           or huge (the RPM field NaN, below 0, or 1e9)
// A step of TIME at rate R sends round(TIME × R) packets, 1/R apart, and the next step starts
// TIME after it; `bad` takes COUNT/R. Each packet's revs are rounded to whole rpm.

#include "Recording.h"

#include <optional>
#include <string>

namespace replay {

// Null, with "line N: what is wrong" in `error`, for a sweep that cannot be made.
std::optional<Recording> MakeRecording(Format format, const std::string& sweep, std::string& error);

}  // namespace replay
