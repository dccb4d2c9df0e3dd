#pragma once
// The main frame's pages as pictures; reads its options from the command line.
int RunShellGallery();
