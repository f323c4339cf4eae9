#!/usr/bin/env bash
# Compares: eight 1080p clips to MP4 H.264 by the encoder pool with 1 encoder, against the
# ffmpeg CLI converting them one after another (bench/pool/run_pool.sh says more).
exec "$(dirname "$0")/../pool/run_pool.sh" 1 pool1
