/*
 * Finds a node's interface by number, first match in search order, optionally only when open.
 */
#include "device/DeviceNode.h"

HidInterface* DeviceNode::Interface(int number) {
    for (HidInterface& i : interfaces)
        if (i.interfaceNumber == number) return &i;
    return nullptr;
}

HidInterface* DeviceNode::OpenInterface(int number) {
    HidInterface* i = Interface(number);
    return i && i->IsOpen() ? i : nullptr;
}
