#pragma once
// The settings pages as pictures (or one shown, or a dealer's pages); reads
// its options from the command line.
int RunSettingsGallery();
