// Registers the device component types with their fields and operations, so
// level data and the headless runner can name them. Safe to call more than once.
#pragma once

namespace tt {

void RegisterDeviceTypes();  // AudioSource, ParticleEffect

}  // namespace tt
