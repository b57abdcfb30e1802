'''systemd-hostnamed as the computer-name tests need it: the pretty host name.'''

import dbus

BUS_NAME = 'org.freedesktop.hostname1'
MAIN_OBJ = '/org/freedesktop/hostname1'
MAIN_IFACE = 'org.freedesktop.hostname1'
SYSTEM_BUS = True


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'PrettyHostname': parameters.get('PrettyHostname', 'Made-up Studio Desk'),
        'Hostname': 'made-up-host',
    }, signature='sv'))
