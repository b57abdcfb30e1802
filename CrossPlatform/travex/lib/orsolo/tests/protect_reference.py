#!/usr/bin/python3
"""Outside reference for protected payloads, written from the frame layout alone.

Reads lines "secret packet_id sequence plaintext" (hex, decimal, decimal, hex) and prints
the protected payload of each in hex: AES-256-CBC with PKCS#7 of
  u32 magic, u64 sequence, buffer(plaintext), buffer(HMAC-SHA-256(id, sequence, plaintext))
with key = SHA-256(secret), IV = SHA-256(key + secret)[:16], MAC key = secret.
"""
import hashlib
import hmac
import struct
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


def carried(data):
    return struct.pack(">IIII", 1, len(data), 0, len(data)) + data


def protect(secret, packet_id, sequence, plaintext):
    key = hashlib.sha256(secret).digest()
    iv = hashlib.sha256(key + secret).digest()[:16]
    mac = hmac.new(secret, struct.pack(">IQ", packet_id, sequence) + plaintext, hashlib.sha256).digest()
    inner = struct.pack(">IQ", 0x46415253, sequence) + carried(plaintext) + carried(mac)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(inner) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(padded) + encryptor.finalize()


for line in sys.stdin:
    fields = line.split()
    if len(fields) != 4:
        continue
    secret, packet_id, sequence, plaintext = fields
    print(protect(bytes.fromhex(secret), int(packet_id), int(sequence), bytes.fromhex(plaintext)).hex())
