// Parse Server on PostgreSQL, for the comparative load run (see compare.sh).
// usage: node parse_server.js PORT DATABASE_URI APP_ID MASTER_KEY
const express = require('express');
const { ParseServer } = require('parse-server');

async function main() {
  const [port, databaseURI, appId, masterKey] = process.argv.slice(2);
  const server = new ParseServer({
    databaseURI,
    appId,
    masterKey,
    serverURL: `http://127.0.0.1:${port}/parse`,
    allowClientClassCreation: true,
    enableAnonymousUsers: true,
    logLevel: 'error',
    silent: true,
  });
  await server.start();
  const app = express();
  app.use('/parse', server.app);
  app.listen(Number(port), '127.0.0.1', () => console.log(`parse-server listening on ${port}`));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
