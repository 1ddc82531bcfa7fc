-- The follow-up records of each client: contacts, contact persons, sales opportunities with their
-- quoted goods, services, visits, contracts and the end of cooperation.
CREATE TABLE KHContactMan (
    LinkManNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    LinkManCode         VARCHAR(20) NOT NULL,
    LinkManName         VARCHAR(50) NOT NULL,
    Department          VARCHAR(50),
    Sex                 VARCHAR(4),
    Duty                VARCHAR(50),
    BirthDate           {datetime},
    TelePhone           VARCHAR(50),
    MobilPhone          VARCHAR(50),
    Email               VARCHAR(100),
    QQ                  VARCHAR(30),
    MSN                 VARCHAR(100),
    Address             VARCHAR(200),
    Memo                VARCHAR(200),
    MainFlag            INTEGER DEFAULT 0,
    UNIQUE (ClientNo, LinkManCode)
);

CREATE TABLE KHContact (
    ContactNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    ContactDate         {datetime},
    CMeansNo            VARCHAR(20) REFERENCES KHContactMeans (CMeansNo),
    CKindNo             VARCHAR(20) REFERENCES KHContactKind (CKindNo),
    Content             TEXT,
    BackMsg             TEXT,
    NextDdate           {datetime},
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IX_KHContact_Client ON KHContact (ClientNo);

CREATE TABLE KHSaleChance (
    SaleChanceNo        VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    Theme               VARCHAR(200),
    CreateDate          {datetime},
    PreDate             {datetime},
    PreAmount           {money} DEFAULT 0,
    DiffAmount          {money} DEFAULT 0,
    FinishFlag          INTEGER DEFAULT 0,
    Description         TEXT,
    ChanceLevelNo       VARCHAR(20) REFERENCES KHBChanceLevel (ChanceLevelNo),
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IX_KHSaleChance_Client ON KHSaleChance (ClientNo);

-- The goods quoted in an opportunity, one line per goods item.
CREATE TABLE KHSaleChanceDetail (
    SaleChanceNo        VARCHAR(20) NOT NULL REFERENCES KHSaleChance (SaleChanceNo),
    GoodsNo             VARCHAR(20) NOT NULL REFERENCES JBGoods (GoodsNo),
    CPrice              DOUBLE PRECISION DEFAULT 0,
    Quantity            DOUBLE PRECISION DEFAULT 0,
    CAmount             {money} DEFAULT 0,
    WePrice             DOUBLE PRECISION DEFAULT 0,
    WeAmount            {money} DEFAULT 0,
    ClientPrice         DOUBLE PRECISION DEFAULT 0,
    ClientAmount        {money} DEFAULT 0,
    DiffAmount          {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (SaleChanceNo, GoodsNo)
);

CREATE TABLE KHServer (
    KHSeverNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    ServerDate          {datetime},
    ServerDays          DOUBLE PRECISION DEFAULT 0,
    ContactPhone        VARCHAR(50),
    MobilePohne         VARCHAR(50),
    ServerContent       TEXT,
    Method              TEXT,
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IX_KHServer_Client ON KHServer (ClientNo);

CREATE TABLE KHInterview (
    InteviewNo          VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    InterviewDate       {datetime},
    InterViewTime       VARCHAR(20),
    InterviewContent    TEXT,
    BackMSG             TEXT,
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo),
    InteviewTypeNo      VARCHAR(20) REFERENCES KHBInterviewType (InteviewTypeNo)
);
CREATE INDEX IX_KHInterview_Client ON KHInterview (ClientNo);

CREATE TABLE KHCompact (
    CompactNo           VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    EndorseDate         {datetime},
    ExcueDate           {datetime},
    EndDate             {datetime},
    CompactName         VARCHAR(200),
    CompactContent      TEXT,
    UserNo              VARCHAR(20),
    LinkManNo           VARCHAR(20) REFERENCES KHContactMan (LinkManNo)
);
CREATE INDEX IX_KHCompact_Client ON KHCompact (ClientNo);

CREATE TABLE KHStop (
    StopNo              VARCHAR(20) NOT NULL PRIMARY KEY,
    ClientNo            VARCHAR(20) NOT NULL REFERENCES JBClient (ClientNo),
    StopDate            {datetime},
    Reasons             TEXT
);
CREATE INDEX IX_KHStop_Client ON KHStop (ClientNo);
