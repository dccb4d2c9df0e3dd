#pragma once
// The indicator dialogs as pictures; reads its options from the command line.
int RunIndicatorGallery();
