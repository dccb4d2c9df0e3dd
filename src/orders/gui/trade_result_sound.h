#pragma once
// The sound of an order window's result: the user's last trade event is
// noted, and the installation's sound/<file> plays when sounds are on.
void PlayTradeResultSound(const char* file, int kind);
