'use strict';
// A host whose application object exists and whose shareline provider is
// registered once for the whole file, recording what reaches its callbacks;
// Services messages are sent as the system sends them when the user picks an
// entry.
const sim = require(process.env.PLATFORM_SIM_NODE);
const shareline = require(process.env.SHARELINE_NODE);
const { turnsUntil } = require('../../../testing/node/turns.js');

const TEXT_TYPE = 'public.utf8-plain-text';
const FILE_URL_TYPE = 'public.file-url';
const ACCEPTED = { delivered: true, error: null };

function registerRecorder() {
  sim.reset();
  sim.setSharedApplicationExists(true);
  const received = { texts: [], files: [], thisValues: [] };
  shareline.register(
    function (text) {
      received.texts.push(text);
      received.thisValues.push(this);
    },
    function (paths) {
      received.files.push(paths);
      received.thisValues.push(this);
    });
  received.clear = () => {
    received.texts.length = 0;
    received.files.length = 0;
    received.thisValues.length = 0;
  };
  return received;
}

function sendText(text, options) {
  return sim.performService('sendText', [{ [TEXT_TYPE]: text }], options);
}

function sendFiles(urls) {
  return sim.performService('sendFiles', urls.map((url) => ({ [FILE_URL_TYPE]: url })));
}

module.exports = { sim, shareline, TEXT_TYPE, FILE_URL_TYPE, ACCEPTED, registerRecorder, sendText, sendFiles, turnsUntil };
