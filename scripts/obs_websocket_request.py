#!/usr/bin/env python3
"""Sends one request to OBS Studio's websocket server (protocol 5, no
password) and prints the response's status; retries the connection until
the server is up.

    obs_websocket_request.py PORT REQUEST_TYPE [JSON_DATA]
"""
import base64
import json
import os
import socket
import struct
import sys
import time


def connect(port):
    for _ in range(300):
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=10)
        except OSError:
            time.sleep(0.1)
    sys.exit(f"obs_websocket_request: no server on port {port}")


def send(sock, message):
    payload = json.dumps(message).encode()
    header = bytes([0x81])
    mask = os.urandom(4)
    if len(payload) < 126:
        header += bytes([0x80 | len(payload)])
    else:
        header += bytes([0x80 | 126]) + struct.pack("!H", len(payload))
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    sock.sendall(header + mask + masked)


def exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            sys.exit("obs_websocket_request: the server closed the connection")
        data += chunk
    return data


def receive(sock):
    first, second = exactly(sock, 2)
    length = second & 0x7F
    if length == 126:
        length = struct.unpack("!H", exactly(sock, 2))[0]
    elif length == 127:
        length = struct.unpack("!Q", exactly(sock, 8))[0]
    return json.loads(exactly(sock, length))


port, request = int(sys.argv[1]), sys.argv[2]
data = json.loads(sys.argv[3]) if len(sys.argv) > 3 else {}
sock = connect(port)
key = base64.b64encode(os.urandom(16)).decode()
sock.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
              f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
              "Sec-WebSocket-Protocol: obswebsocket.json\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
response = b""
while b"\r\n\r\n" not in response:
    response += exactly(sock, 1)
if b" 101 " not in response.split(b"\r\n")[0]:
    sys.exit(f"obs_websocket_request: refused: {response.splitlines()[0]!r}")
receive(sock)  # Hello
send(sock, {"op": 1, "d": {"rpcVersion": 1}})
receive(sock)  # Identified
send(sock, {"op": 6, "d": {"requestType": request, "requestId": "1", "requestData": data}})
while True:
    message = receive(sock)
    if message.get("op") == 7:
        status = message["d"]["requestStatus"]
        print(json.dumps(status))
        sys.exit(0 if status.get("result") else 1)
