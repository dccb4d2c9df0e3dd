#pragma once
// The certificate each environment's links trust, and the environment an
// installation starts in before the user has chosen one.

#include <QString>

// [TLS] cafile of the environment's server file (relative to the
// installation); empty: the system's store.
QString TrustedCaFileOf(bool demo);
// The real environment, unless its trade-server list names no server (an
// installation set up for the demo environment only).
bool DefaultEnvironmentIsDemo();
// The terminal's HTTPS calls trust that environment's certificate from now
// on; the configuration's environment stays as it is.
void ApplyEnvironmentTrust(bool demo);
