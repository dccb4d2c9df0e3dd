#pragma once
// The quote grid, list and tiles as pictures, or the live checks against a
// dealer (--dealer); reads its options from the command line.
int RunQuoteGallery();
