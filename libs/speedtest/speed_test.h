#pragma once
// The server speed-test library's interface. Stand-in: starts and stops
// nothing until the library is built.

#include "app/gui/app_services.h"

class CTestServerPerformance : public ISpeedTestService {
public:
    void Start() override;
    void Stop() override;
};

ISpeedTestService* GetTestServerPerformanceInterface();
void ReleaseTestServerPerformanceInterface();
