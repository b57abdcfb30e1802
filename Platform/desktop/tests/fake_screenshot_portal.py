'''A screenshot portal for tests: Screenshot writes a small picture (4x2 pixels, left half
red, right half green) into the folder CORV_FAKE_PORTAL_DIR and answers on the request
object the portal's rules name, a little after the call returned. With a file "cancel" in
that folder the user cancels; with a file "foreign" the answer comes from another sender
first (a second connection), which the client must ignore.'''

import os

import dbus
import dbus.lowlevel
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Screenshot'
SYSTEM_BUS = False

PICTURE = bytes.fromhex(
    '89504e470d0a1a0a0000000d4948445200000004000000020802000000f0caea340000001349444154789c63f8cfc0'
    '00440cff91108402006bae07f9592df5f30000000049454e44ae426082')

_count = [0]


def load(mock, parameters):
    mock.AddProperty(MAIN_IFACE, 'version', dbus.UInt32(2))


def _response(connection, path, code, results):
    message = dbus.lowlevel.SignalMessage(path, 'org.freedesktop.portal.Request', 'Response')
    message.append(dbus.UInt32(code), dbus.Dictionary(results, signature='sv'), signature='ua{sv}')
    connection.send_message(message)
    return False


@dbus.service.method(MAIN_IFACE, in_signature='sa{sv}', out_signature='o', sender_keyword='sender')
def Screenshot(self, parent_window, options, sender=None):
    folder = os.environ['CORV_FAKE_PORTAL_DIR']
    token = str(options.get('handle_token', 'none'))
    path = '/org/freedesktop/portal/desktop/request/%s/%s' % (sender[1:].replace('.', '_'), token)
    with open(os.path.join(folder, 'calls'), 'a') as log:
        log.write('interactive=%d\n' % int(bool(options.get('interactive', False))))
    if os.path.exists(os.path.join(folder, 'foreign')):
        other = dbus.bus.BusConnection(os.environ['DBUS_SYSTEM_BUS_ADDRESS'])
        GLib.timeout_add(5, _response, other, path, 0, {'uri': 'file:///etc/passwd'})
    if os.path.exists(os.path.join(folder, 'cancel')):
        GLib.timeout_add(20, _response, self.connection, path, 1, {})
        return path
    _count[0] += 1
    picture = os.path.join(folder, 'Screenshot from the portal %d.png' % _count[0])
    with open(picture, 'wb') as f:
        f.write(PICTURE)
    uri = 'file://' + picture.replace('%', '%25').replace(' ', '%20')
    GLib.timeout_add(20, _response, self.connection, path, 0, {'uri': uri})
    return path
