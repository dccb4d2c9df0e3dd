#pragma once
// The workspace the shell's benchmarks share: the main frame at 1920 x 1080
// showing the default page with four chart panes over the placeholder
// views, made on first use and kept until the benchmarks end.
class CMainFrame;

CMainFrame& ShellBenchWorkspace();
