#pragma once
// The ui library's controls as pictures; reads its options from the command line.
int RunUiGallery();
