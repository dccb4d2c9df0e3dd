#pragma once
// The terminal gallery (trader-gallery --only terminal): the whole terminal
// against the in-process demo dealer, photographed per skin, language and
// frame size. It drives the terminal with the end-to-end tests' helpers, so
// it is built with the tests.

// The environment the terminal's web views need; before the application.
void PrepareTerminalGallery();
// The pictures under the folder after --out (--skin, --lang narrow them);
// the exit code.
int RunTerminalGallery();
