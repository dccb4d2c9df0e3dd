#pragma once
// The order windows' pages as pictures; reads its options from the command line.
int RunOrdersGallery();
