#pragma once

// The stable records of this family: those of 0.10.0-alpha, key for key,
// with the same capability check and texts.

#include "contract/dev/stable.hpp"

namespace sarn_config_contract::published::v0_9_0_alpha::stable {

using dev::stable::CaptureDenials;
using dev::stable::CaptureDenialsMode;
using dev::stable::Fallback;
using dev::stable::Filesystem;
using dev::stable::kCapabilityCommaText;
using dev::stable::kCapabilityReservedText;
using dev::stable::Lifecycle;
using dev::stable::Lxc;
using dev::stable::Process;
using dev::stable::ProcessContainer;
using dev::stable::ProcessContainerCapability;
using dev::stable::ProcessContainerFilesystem;
using dev::stable::ProcessContainerNetwork;
using dev::stable::ProcessContainerUi;
using dev::stable::ProcessContainerUiIsolation;
using dev::stable::RuntimeConfig;
using dev::stable::Seatbelt;
using dev::stable::Telemetry;
using dev::stable::Ui;
using dev::stable::UiClipboard;

}  // namespace sarn_config_contract::published::v0_9_0_alpha::stable
