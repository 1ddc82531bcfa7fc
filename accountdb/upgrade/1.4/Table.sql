-- From 1.3: the warehouse and finance documents.

-- Cash expenses and other income: one settlement account (RePayType) pays the expense items or
-- receives the income items of the lines; Amount is the lines' total.
CREATE TABLE IF NOT EXISTS CWExpense (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS CWExpenseDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CWExpense (OrderNo),
    SerialNo            INTEGER NOT NULL,
    ExpenseNo           VARCHAR(20) REFERENCES JBExpense (ExpenseNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

CREATE TABLE IF NOT EXISTS CWInCome (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    RePayType           VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS CWInComeDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CWInCome (OrderNo),
    SerialNo            INTEGER NOT NULL,
    ExpenseNo           VARCHAR(20) REFERENCES JBExpense (ExpenseNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);

-- Bank deposits and withdrawals: each line moves Amount from OutRePayType to InRePayType.
CREATE TABLE IF NOT EXISTS CWBank (
    OrderNo             VARCHAR(30) NOT NULL PRIMARY KEY,
    OrderDate           {datetime},
    Operator            VARCHAR(50),
    DepartmentNo        VARCHAR(20) REFERENCES JBDepartMent (DepartmentNo),
    EmployeeNo          VARCHAR(20) REFERENCES JBEmployee (EmployeeNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    CheckFlag           INTEGER DEFAULT 0,
    CheckMan            VARCHAR(50),
    CheckDate           {datetime},
    RedFlag             INTEGER DEFAULT 0,
    RedMan              VARCHAR(50),
    RedDate             {datetime},
    HasRed              INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS CWBankDetail (
    OrderNo             VARCHAR(30) NOT NULL REFERENCES CWBank (OrderNo),
    SerialNo            INTEGER NOT NULL,
    OutRePayType        VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    InRePayType         VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo),
    Amount              {money} DEFAULT 0,
    Memo                VARCHAR(200),
    PRIMARY KEY (OrderNo, SerialNo)
);
