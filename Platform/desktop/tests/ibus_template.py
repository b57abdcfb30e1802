'''An IBus daemon as the input-source tests need it: a global engine that can be read
(as IBus serialises an engine description) and set.'''

import dbus

BUS_NAME = 'org.freedesktop.IBus'
MAIN_OBJ = '/org/freedesktop/IBus'
MAIN_IFACE = 'org.freedesktop.IBus'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.engine = parameters.get('engine', 'xkb:us::eng')
    mock.AddMethod(MAIN_IFACE, 'GetGlobalEngine', '', 'v',
                   "ret = dbus.Struct(('IBusEngineDesc', dbus.Dictionary({}, signature='sv'), self.engine, "
                   "'Made-up engine', '', 'en', '', '', '', 'us', dbus.UInt32(0), '', '', '', '', '', '', '', ''), "
                   "variant_level=1)")
    mock.AddMethod(MAIN_IFACE, 'SetGlobalEngine', 's', '', 'self.engine = args[0]')
