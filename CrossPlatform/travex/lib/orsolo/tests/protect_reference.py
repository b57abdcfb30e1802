#!/usr/bin/python3
"""Outside reference for the peers' frames, written from the wire layout alone.

Reads one command a line and prints one line for each:

  material ID SERIAL RANDOM PASSWORD  -> the device's key material (hex)
  frame SECRET ID PLAINTEXT           -> a protected frame, header and payload (hex)
  open SECRET FRAME                   -> the plaintext of a protected frame (hex), or
                                         "refused: WHY"
  dh PRIVATE PEER                     -> "PUBLIC SECRET": this side's public value and the
                                         shared secret for a private exponent and the
                                         peer's public value

ID and SERIAL are decimal, everything else hex ("-" for no bytes; PASSWORD: its UTF-8 bytes). A plaintext is
the u32 body version followed by the body. Keys: key = SHA-256(secret), IV = first 16 bytes
of SHA-256(key + secret), MAC key = secret. Protected payload: AES-256-CBC with PKCS#7 of
  u32 0x46415253, buffer(plaintext), buffer(HMAC-SHA-256(plaintext))
where buffer(x) is u32 1, u32 len, u32 0, u32 len, then x. Frame header: six big-endian u32,
0x46415253, 1, id, 0xFFFFFFFF, 0 (protected), payload size. Diffie-Hellman over the 8192-bit
MODP group of RFC 3526 with generator 2; public values and secrets big-endian in the fewest
bytes.
"""
import hashlib
import hmac
import struct
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

MAGIC = 0x46415253

# RFC 3526, section 7: the 8192-bit MODP group.
MODP_8192 = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74"
    "020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F1437"
    "4FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF05"
    "98DA48361C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB"
    "9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF695581718"
    "3995497CEA956AE515D2261898FA051015728E5A8AAAC42DAD33170D04507A33"
    "A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864"
    "D87602733EC86A64521F2B18177B200CBBE117577A615D6C770988C0BAD946E2"
    "08E24FA074E5AB3143DB5BFCE0FD108E4B82D120A92108011A723C12A787E6D7"
    "88719A10BDBA5B2699C327186AF4E23C1A946834B6150BDA2583E9CA2AD44CE8"
    "DBBBC2DB04DE8EF92E8EFC141FBECAA6287C59474E6BC05D99B2964FA090C3A2"
    "233BA186515BE7ED1F612970CEE2D7AFB81BDD762170481CD0069127D5B05AA9"
    "93B4EA988D8FDDC186FFB7DC90A6C08F4DF435C93402849236C3FAB4D27C7026"
    "C1D4DCB2602646DEC9751E763DBA37BDF8FF9406AD9E530EE5DB382F413001AE"
    "B06A53ED9027D831179727B0865A8918DA3EDBEBCF9B14ED44CE6CBACED4BB1B"
    "DB7F1447E6CC254B332051512BD7AF426FB8F401378CD2BF5983CA01C64B92EC"
    "F032EA15D1721D03F482D7CE6E74FEF6D55E702F46980C82B5A84031900B1C9E"
    "59E7C97FBEC7E8F323A97A7E36CC88BE0F1D45B7FF585AC54BD407B22B4154AA"
    "CC8F6D7EBF48E1D814CC5ED20F8037E0A79715EEF29BE32806A1D58BB7C5DA76"
    "F550AA3D8A1FBFF0EB19CCB1A313D55CDA56C9EC2EF29632387FE8D76E3C0468"
    "043E8F663F4860EE12BF2D5B0B7474D6E694F91E6DBE115974A3926F12FEE5E4"
    "38777CB6A932DF8CD8BEC4D073B931BA3BC832B68D9DD300741FA7BF8AFC47ED"
    "2576F6936BA424663AAB639C5AE4F5683423B4742BF1C978238F16CBE39D652D"
    "E3FDB8BEFC848AD922222E04A4037C0713EB57A81A23F0C73473FC646CEA306B"
    "4BCBC8862F8385DDFA9D4B7FA2C087E879683303ED5BDD3A062B3CF5B3A278A6"
    "6D2A13F83F44F82DDF310EE074AB6A364597E899A0255DC164F31CC50846851D"
    "F9AB48195DED7EA1B1D510BD7EE74D73FAF36BC31ECFA268359046F4EB879F92"
    "4009438B481C6CD7889A002ED5EE382BC9190DA6FC026E479558E4475677E9AA"
    "9E3050E2765694DFC81F56E880B96E7160C980DD98EDD3DFFFFFFFFFFFFFFFFF", 16)


def carried(data):
    return struct.pack(">IIII", 1, len(data), 0, len(data)) + data


def keys(secret):
    key = hashlib.sha256(secret).digest()
    return key, hashlib.sha256(key + secret).digest()[:16]


def protect(secret, plaintext):
    key, iv = keys(secret)
    mac = hmac.new(secret, plaintext, hashlib.sha256).digest()
    inner = struct.pack(">I", MAGIC) + carried(plaintext) + carried(mac)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(inner) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(padded) + encryptor.finalize()


def frame(secret, packet_id, plaintext):
    payload = protect(secret, plaintext)
    return struct.pack(">IIIIII", MAGIC, 1, packet_id, 0xFFFFFFFF, 0, len(payload)) + payload


def take_buffer(blob, at):
    _, length, read, write = struct.unpack_from(">IIII", blob, at)
    if not read <= write <= length or at + 16 + length > len(blob):
        raise ValueError("bad buffer")
    return blob[at + 16 + read:at + 16 + write], at + 16 + length


def unprotect(secret, payload):
    """The plaintext of a protected payload; raises ValueError naming what failed."""
    key, iv = keys(secret)
    decryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
    try:
        padded = decryptor.update(payload) + decryptor.finalize()
        unpadder = padding.PKCS7(128).unpadder()
        blob = unpadder.update(padded) + unpadder.finalize()
    except ValueError:
        raise ValueError("padding")
    if len(blob) < 4 or struct.unpack_from(">I", blob, 0)[0] != MAGIC:
        raise ValueError("magic")
    try:
        plaintext, at = take_buffer(blob, 4)
        mac, _ = take_buffer(blob, at)
    except struct.error:
        raise ValueError("short")
    if not hmac.compare_digest(mac, hmac.new(secret, plaintext, hashlib.sha256).digest()):
        raise ValueError("signature")
    return plaintext


def open_frame(secret, data):
    magic, version, _, _, _, size = struct.unpack_from(">IIIIII", data, 0)
    if magic != MAGIC or version != 1 or len(data) < 24 + size:
        return "refused: header"
    try:
        return unprotect(secret, data[24:24 + size]).hex()
    except ValueError as why:
        return "refused: " + str(why)


def serialized(data):
    return struct.pack(">IIII", 0, len(data), 0, len(data)) + data


def material(device_id, serial, random, password):
    return struct.pack(">II", device_id, serial) + serialized(random) + serialized(password + b"\0")


def minimal(value):
    return value.to_bytes(max(1, (value.bit_length() + 7) // 8), "big")


def dh(private, peer):
    public = pow(2, private, MODP_8192)
    secret = pow(peer, private, MODP_8192)
    return minimal(public).hex() + " " + minimal(secret).lstrip(b"\0").hex()


def hexarg(text):
    return b"" if text == "-" else bytes.fromhex(text)


def main():
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        command, args = fields[0], fields[1:]
        if command == "material":
            print(material(int(args[0]), int(args[1]), hexarg(args[2]), hexarg(args[3])).hex())
        elif command == "frame":
            print(frame(hexarg(args[0]), int(args[1]), hexarg(args[2])).hex())
        elif command == "open":
            print(open_frame(hexarg(args[0]), hexarg(args[1])))
        elif command == "dh":
            print(dh(int(args[0], 16), int(args[1], 16)))
        else:
            print("unknown command")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
