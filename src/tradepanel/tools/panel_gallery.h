#pragma once
// The trade panel's pages as pictures (or a dealer's, with --dealer); reads its
// options from the command line.
int RunPanelGallery();
