#!/usr/bin/env bash
# Eight 1080p clips to MP4 H.264 by the encoder pool with 4 encoder(s), against the ffmpeg CLI.
exec "$(dirname "$0")/../pool/run_pool.sh" 4 pool4
