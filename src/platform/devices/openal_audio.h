// The desktop audio backend on OpenAL: every clip in the clip table is
// synthesised into a buffer when the device opens (clips registered later
// are made on their first play); each voice is one OpenAL source.
#pragma once

#include <memory>

#include "platform/devices/audio.h"

namespace tt {

bool OpenAlBuiltIn();  // whether this build has the OpenAL backend at all
// The backend on the default device, or null (after one log line) when
// OpenAL is not built in or no device opens.
std::unique_ptr<AudioDevice> MakeOpenAlAudio();

}  // namespace tt
