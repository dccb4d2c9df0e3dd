#pragma once
// The login and binding windows as pictures; reads its options from the command line.
int RunLoginGallery();
