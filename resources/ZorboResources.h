#pragma once

namespace resources {

// Registers Zorbo's dialog templates 100 and 102, string 101, icon 128 and the version record.
void RegisterZorboResources();

}  // namespace resources
