/*
 * Holds the process-wide account-switch state, built on first use.
 */
#include "trade/hub/real_demo_logic.h"

RealDemoSwitchState& GetRealDemoSwitchState()
{
    static RealDemoSwitchState state;
    return state;
}
